angle increment: 45
initial color: 2
initial line width: 0.1
line style: cylinder
