line style: cylinder
contour sides: 6
viewpoint: 0,0,10
view reference point: 0,1.5,0
projection: parallel
