#!/bin/bash
# Replays every MANOVA command file the test programs run through two kora programs and
# compares their listings and charts byte for byte.
#   tools/replay-manova.sh OLD_KORA NEW_BUILD_DIR [TEST_PROGRAM...]
# The test programs of NEW_BUILD_DIR run once with a stand-in for its kora that keeps a copy
# of each command file's folder; each copy is then run through both programs.
set -u
old=$1
build=$(cd "$2" && pwd)
shift 2
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=("$build/bin/manova_tests")
kora=$build/bin/kora
work=$(mktemp -d /tmp/kora_replay_XXXXXX)
mkdir -p "$work/runs"
mv "$kora" "$kora.kept"
trap 'mv -f "$kora.kept" "$kora"' EXIT
cat > "$kora" <<STANDIN
#!/bin/bash
n=\$(mktemp -d "$work/runs/XXXXXXXX")
file="\${!#}"
if grep -qi '^ *MANOVA' "\$file" 2>/dev/null; then
  cp -r "\$(dirname "\$file")/." "\$n/" 2>/dev/null
  printf '%s\n' "\$@" > "\$n/.args"
  pwd > "\$n/.cwd"
else
  rmdir "\$n"
fi
exec "$kora.kept" "\$@"
STANDIN
chmod +x "$kora"
for p in "${programs[@]}"; do "$p" > /dev/null 2>&1; done
mv -f "$kora.kept" "$kora"
trap - EXIT

same=0
differ=0
for run in "$work"/runs/*/; do
  mapfile -t args < "$run/.args"
  file=$(basename "${args[-1]}")
  [ -f "$run/$file" ] || continue
  # Both programs run in one folder, so that a message naming it reads the same.
  for side in old new; do
    rm -rf "$run/$side" "$work/here"
    mkdir "$work/here"
    find "$run" -maxdepth 1 -type f ! -name '.args' ! -name '.cwd' -exec cp {} "$work/here/" \;
    prog=$old
    [ $side = new ] && prog=$kora
    (cd "$work/here" && timeout 120 "$prog" "${args[@]:0:${#args[@]}-1}" "$file" > .listing 2>&1; echo "status $?" >> .listing)
    mv "$work/here" "$run/$side"
  done
  if diff -r "$run/old" "$run/new" > /dev/null; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differ: $run ($(grep -ci '^ *MANOVA' "$run/$file") MANOVA commands)"
  fi
done
echo "$same command files the same, $differ differ; copies in $work"
[ $differ -eq 0 ]
