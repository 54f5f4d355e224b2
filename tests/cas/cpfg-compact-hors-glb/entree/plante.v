angle increment: 30
initial color: 1
line style: cylinder
viewpoint: 0,0,20
view reference point: 0,2.5,0
light: V: 0 0 1
surface: l feuille.s 1 2 2
surface: m feuille.s 1 1 1
