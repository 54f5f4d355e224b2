angle increment: 30
initial color: 1
initial line width: 0.1
line style: cylinder
viewpoint: 0,0,10
view reference point: 0,1,0
projection: parallel
light: V: 0 0 1
surface: l feuille.s 2 2 2
render mode: shaded
