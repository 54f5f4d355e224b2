initial line width: 2 pixels
scale factor: 0.5
