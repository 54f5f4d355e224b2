initial line width: 0.2
line style: cylinder
viewpoint: 0,2,10
view reference point: 0,2,0
