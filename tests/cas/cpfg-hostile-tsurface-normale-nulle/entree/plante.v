initial line width: 0.1
line style: cylinder
viewpoint: 0,0,10
view reference point: 0,1,0
projection: parallel
tsurface: t feuille.ray 1
