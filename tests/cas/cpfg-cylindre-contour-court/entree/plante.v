line style: cylinder
contour sides: 5
twist of cylinders: on
contour: 1 feuille.con
viewpoint: 0,0,10
view reference point: 0,0.5,0
projection: parallel
