angle increment: 30
initial color: 1
line style: cylinder
viewpoint: 0,0,10
view reference point: 0,1,0
projection: parallel
texture: F: faux.png H:n L:n E:m S: /* toute la surface */
texture: F: absente.png E: q
texture: F: absente.png
