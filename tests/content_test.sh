#!/usr/bin/env bash
# The committed content is what the tools make of it: regenerates the scenes, the city, the menus and
# the sprites into a temporary folder and compares them with what is committed, so a hand edit or a
# generator changed without its output shows here. Run from the repository's root.
set -euo pipefail
cd "${1:-.}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
stale=()
same() { cmp -s "$1" "$2" || stale+=("$2 (from $3)"); }

cp assets/materials.json "$dir/materials.json"  # the tools add their materials to the ones there
python3 tools/city_generator.py --seed 7 --out "$dir/city_content.json" --materials "$dir/materials.json" >/dev/null
same "$dir/city_content.json" scenes/city/city_content.json tools/city_generator.py
python3 tools/gameplay_scene.py --out "$dir/3_gameplay.json" --materials "$dir/materials.json" >/dev/null
same "$dir/3_gameplay.json" scenes/3_gameplay.json tools/gameplay_scene.py
for f in "$dir"/levels/*.json; do same "$f" "scenes/levels/$(basename "$f")" tools/gameplay_scene.py; done
for f in scenes/levels/*.json; do [ -e "$dir/levels/$(basename "$f")" ] || stale+=("$f (no longer made by tools/gameplay_scene.py)"); done
for f in "$dir"/gameplay/*.json; do same "$f" "scenes/gameplay/$(basename "$f")" tools/gameplay_scene.py; done
for f in scenes/gameplay/*.json; do [ -e "$dir/gameplay/$(basename "$f")" ] || stale+=("$f (no longer made by tools/gameplay_scene.py)"); done
same "$dir/materials.json" assets/materials.json "tools/city_generator.py and tools/gameplay_scene.py"
python3 tools/menu_scenes.py --check >/dev/null || stale+=("scenes/0..2 (from tools/menu_scenes.py)")
python3 tools/icon_painter.py --out "$dir/sprites" >/dev/null
for f in "$dir"/sprites/*; do same "$f" "assets/sprites/$(basename "$f")" tools/icon_painter.py; done

if [ ${#stale[@]} -gt 0 ]; then
  echo "committed content differs from what the tools make (regenerate it, or mend the tool):"
  printf '  %s\n' "${stale[@]}"
  exit 1
fi
echo "scenes, city, menus and sprites are what the tools make"
