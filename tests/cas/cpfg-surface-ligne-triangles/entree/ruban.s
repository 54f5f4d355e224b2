-0.5 0.5 0 4 0 0
CONTACT POINT X: 0 Y: 0 Z: 0
END POINT X: 0 Y: 4 Z: 0
HEADING X: 0 Y: 1 Z: 0
UP X: 0 Y: 0 Z: -1
SIZE: 4
ruban
TOP COLOR: 0 DIFFUSE: 0 BOTTOM COLOR: 0 DIFFUSE: 0
AL: ~ A: ~ AR: ~
L: ~ R: ~
BL: ~ B: ~ BR: ~
-0.5 0 0  -0.2 0 0  0.2 0 0  0.5 0 0
-0.5 1 0  -0.2 1 0  0.2 1 0  0.5 1 0
-0.5 3 0  -0.2 3 0  0.2 3 0  0.5 3 0
-0.5 4 0  -0.2 4 0  0.2 4 0  0.5 4 0
