0 2 0 2 0 0.5
CONTACT POINT X: 1 Y: 0 Z: 0
END POINT X: 1 Y: 2 Z: 0
HEADING X: 0 Y: 1 Z: 0
UP X: 0 Y: 0 Z: -1
SIZE: 2
base
TOP COLOR: 0 DIFFUSE: 0 BOTTOM COLOR: 0 DIFFUSE: 0
AL: ~ A: pointe AR: ~
L: ~ R: ~
BL: ~ B: ~ BR: ~
0.5 1 0.25  0.8 1 0.5  1.2 1 0.5  1.5 1 0.25
0.6 0.6 0.1  0.8 0.6 0.2  1.2 0.6 0.2  1.4 0.6 0.1
0.8 0.3 0  0.9 0.3 0  1.1 0.3 0  1.2 0.3 0
1 0 0  1 0 0  1 0 0  1 0 0
pointe
TOP COLOR: 2 DIFFUSE: 0 BOTTOM COLOR: 2 DIFFUSE: 0
AL: ~ A: ~ AR: ~
L: ~ R: ~
BL: ~ B: base BR: ~
1 2 0  1 2 0  1 2 0  1 2 0
0.7 1.6 0.2  0.9 1.6 0.4  1.1 1.6 0.4  1.3 1.6 0.2
0.6 1.3 0.25  0.8 1.3 0.5  1.2 1.3 0.5  1.4 1.3 0.25
0.5 1 0.25  0.8 1 0.5  1.2 1 0.5  1.5 1 0.25
