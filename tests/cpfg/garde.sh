#!/usr/bin/env bash
# Le test cpfg : les modèles de tests/cpfg/reussis.txt passent encore.
#   tests/cpfg/garde.sh BROLIX DOSSIER
# Sans le dossier des modèles (il n'est pas dans le dépôt), sauté (77).
set -u
[ -d "$2" ] || { echo "pas de modèles cpfg dans $2"; exit 77; }
exec python3 "$(dirname "$0")/conformite.py" "$1" "$2" --garde "$(dirname "$0")/reussis.txt"
