executable: field plante.spec -v
communication type: pipes
