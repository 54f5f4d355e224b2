initial line width: 0.1
line style: cylinder
viewpoint: 0,3,10
view reference point: 0,3,0
