angle increment: 60
initial color: 1
initial line width: 0.1
line style: cylinder
tapered lines: on
color increment: 1
