line style: cylinder
contour sides: 3
contour: 2 absent.con
viewpoint: 0,0,10
view reference point: 0,0.5,0
projection: parallel
