#define A 30
angle increment: A
