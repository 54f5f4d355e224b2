executable: field plante.param -v
communication type: pipes
