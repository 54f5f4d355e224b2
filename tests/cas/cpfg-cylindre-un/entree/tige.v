line style: cylinder
contour sides: 4
viewpoint: 0,0,10
view reference point: 0,1,0
projection: parallel
