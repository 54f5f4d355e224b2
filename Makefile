# Raccourcis : make run (exemple), make test (tous les tests), make bench.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run check test bench render clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Génère build/arbre.inc à partir de l'exemple fourni.
run: build
	./$(BUILD)/Brolix -I:examples/arbre.l -O:$(BUILD)/arbre.inc

# La suite rapide (moins d'une minute), pour la boucle de travail.
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L rapide

# Tous les tests : la suite normale, puis la fiabilité (sanitizers, fuzzing,
# acceptation par POV-Ray), chacune sautée avec un message si son outil manque.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if [ -x tests/fiabilite.sh ]; then ./tests/fiabilite.sh $(BUILD); fi

# Mesures de vitesse et de mémoire (hors tests).
bench: build
	./bench/lance.sh $(BUILD)

# Image PNG d'un exemple avec POV-Ray : make render EXEMPLE=examples/arbre.l
EXEMPLE ?= examples/arbre.l
render: build
	./scripts/rendu.sh $(BUILD) $(EXEMPLE)

clean:
	rm -rf $(BUILD)
