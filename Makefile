# Raccourcis : make run (exemple), make test (tous les tests, 8 minutes),
# make test-rapide (unitaires et bout en bout, moins d'une minute), make bench.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run check test-rapide test bench avant-apres cpfg galerie-cpfg render bosquet foret galerie npm apercu clean

all: build

# Le préprocesseur des modèles cpfg vient de libmcpp-dev : installé ici s'il
# manque et qu'on est root, sinon le paquet à installer est dit.
$(BUILD)/CMakeCache.txt:
	@if [ ! -f /usr/include/mcpp_lib.h ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get install -y libmcpp-dev || { apt-get update -qq && apt-get install -y libmcpp-dev; } || exit 1; \
	  else echo "libmcpp absente : installez le paquet Debian libmcpp-dev (apt-get install -y libmcpp-dev)"; exit 1; fi; \
	fi
	@# Les images PNG des textures cpfg : libpng (libpng-dev), de même.
	@if [ ! -f /usr/include/png.h ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get install -y libpng-dev || { apt-get update -qq && apt-get install -y libpng-dev; } || exit 1; \
	  else echo "libpng absente : installez le paquet Debian libpng-dev (apt-get install -y libpng-dev)"; exit 1; fi; \
	fi
	@# Le glTF compact (-C) : libmeshoptimizer (libmeshoptimizer-dev), de même.
	@if [ ! -f /usr/include/meshoptimizer.h ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get install -y libmeshoptimizer-dev || { apt-get update -qq && apt-get install -y libmeshoptimizer-dev; } || exit 1; \
	  else echo "libmeshoptimizer absente : installez le paquet Debian libmeshoptimizer-dev (apt-get install -y libmeshoptimizer-dev)"; exit 1; fi; \
	fi
	@# Les images SGI des textures cpfg : GraphicsMagick (libgraphicsmagick1-dev),
	@# installé ici s'il manque et qu'on est root ; sans lui, la construction
	@# refuse ces images d'un avertissement.
	@if [ ! -f /usr/include/GraphicsMagick/magick/api.h ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get install -y libgraphicsmagick1-dev || { apt-get update -qq && apt-get install -y libgraphicsmagick1-dev; } || true; \
	  else echo "GraphicsMagick absent : les images SGI des textures cpfg seront refusées (apt-get install -y libgraphicsmagick1-dev)"; fi; \
	fi
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Génère build/arbre.inc à partir de l'exemple fourni.
run: build
	./$(BUILD)/Brolix -I:examples/arbre.l -O:$(BUILD)/arbre.inc

# La suite rapide (moins d'une minute), pour la boucle de travail : les
# tests de l'étiquette rapide (unitaires, bout en bout...) ; check et
# test-rapide sont deux noms de la même cible.
check test-rapide: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L rapide

# Tous les tests : la suite normale, puis la fiabilité (sanitizers, fuzzing,
# acceptation par POV-Ray), chacune sautée avec un message si son outil manque.
test: build npm
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if [ -x tests/fiabilite.sh ]; then ./tests/fiabilite.sh $(BUILD); fi

# Les paquets npm des tests glTF et de l'aperçu (tests/gltf/package.json),
# installés une fois dans $(BUILD)/npm ; sans npm, les tests qui en ont
# besoin sont sautés avec un message.
NPM_OK := $(BUILD)/npm/node_modules/.installe
npm:
	@if [ -f $(NPM_OK) ] && [ $(NPM_OK) -nt tests/gltf/package-lock.json ]; then :; \
	elif command -v npm >/dev/null 2>&1; then \
	  mkdir -p $(BUILD)/npm && cp tests/gltf/package.json tests/gltf/package-lock.json $(BUILD)/npm/ && \
	  (cd $(BUILD)/npm && npm ci --no-audit --no-fund --loglevel=error) && touch $(NPM_OK); \
	else echo "npm absent : paquets glTF non installés (tests glTF et aperçu sautés)"; fi

# Mesures de vitesse et de mémoire (hors tests).
bench: build
	./bench/lance.sh $(BUILD)

# Les modèles cpfg passés sans retouche, par leur propre ligne de commande :
# make cpfg [CPFG=dossier des modèles]
CPFG ?= ../shared/cpfg
cpfg: build
	python3 tests/cpfg/conformite.py $(BUILD)/Brolix $(CPFG)

# Les images cpfg de la galerie (docs/cpfg_*.png), douze modèles de la
# bibliothèque par leur propre ligne de commande ; à côté, dans
# $(BUILD)/galerie-cpfg/, chacune près du dessin de cpfg :
#   make galerie-cpfg [CPFG=dossier des modèles]
galerie-cpfg: build
	BUILD=$(BUILD) ./scripts/galerie_cpfg.sh $(CPFG)

# Un autre programme face à celui-ci, courses alternées, mêmes octets vérifiés :
# make avant-apres AVANT=/chemin/vers/Brolix [CHARGES="honda-20:1 hogeweg-55:tous"]
avant-apres: build
	python3 bench/avant_apres.py $(AVANT) $(BUILD)/Brolix $(BUILD)/bench-travail $(CHARGES)

# Image PNG d'un exemple avec POV-Ray : make render EXEMPLE=examples/arbre.l
EXEMPLE ?= examples/arbre.l
render: build
	./scripts/rendu.sh $(BUILD) $(EXEMPLE)

# Bosquet : un fichier de définition dérivé avec plusieurs graines, les arbres
# côte à côte dans la même image (build/rendu/meleze-bosquet.png) :
#   make bosquet BOSQUET=examples/feuillu.l GRAINES="7 8 9"
BOSQUET ?= examples/meleze.l
GRAINES ?= 1 2 3 4 5
bosquet: build
	GRAINES="$(GRAINES)" ./scripts/rendu.sh $(BUILD) $(BOSQUET)

# Forêt : le même fichier en maillage avec plusieurs graines, COPIES arbres
# qui partagent leurs triangles (build/rendu/meleze-foret.png) :
#   make foret FORET_DE=examples/feuillu.l GRAINES="1 2 3" COPIES=200 MAILLAGE=4
FORET_DE ?= examples/meleze.l
COPIES ?= 100
MAILLAGE ?= 6
foret: build
	FORET="$(COPIES)" MAILLAGE="$(MAILLAGE)" GRAINES="$(GRAINES)" ./scripts/rendu.sh $(BUILD) $(FORET_DE)

# Les images de la galerie du README, rendues de nouveau dans docs/.
galerie: build
	./scripts/galerie.sh $(BUILD)

# Aperçu dans le navigateur : build/apercu/NOM/index.html et NOM.glb ;
#   make apercu EXEMPLE=examples/pommier.l
#   make apercu EXEMPLE=mon.l APERCU_SUIVI=1   (sert la page, suit le fichier)
#   make apercu EXEMPLE=mon.l IMAGE=mon.png    (capture par Chromium sans écran)
IMAGE ?=
apercu: build npm
	./scripts/apercu.sh $(if $(IMAGE),--image "$(IMAGE)" )$(BUILD) $(EXEMPLE)

clean:
	rm -rf $(BUILD)
