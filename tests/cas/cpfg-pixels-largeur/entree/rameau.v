initial line width: 3 pixels
light: V: 0 0 1
