#!/usr/bin/env bash
# A short, bounded fuzz session of the relay's frame decoders (not part of CI).
# Usage: bench/relay/fuzz-frames.sh [seconds]   (default 60)
# Needs the Debian packages clang and libclang-rt-14-dev.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${CORVANE_FUZZ_BUILD:-$here/build-fuzz}
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_RELAY_FUZZ=ON >/dev/null
cmake --build "$build" --target relay_frame_fuzz -j "${CORVANE_JOBS:-4}"
corpus="$build/relay-fuzz-corpus"
mkdir -p "$corpus"
# Seeds: an auth frame, an event with nested content, a create, a chat publish.
printf '\xa1\x61\x74\x64auth' > "$corpus/auth"
printf '\xa3\x61\x74\x62ev\x64code\x18\x6e\x64data\xa2\x64hand\x82\x01\x80\x64flag\xf4' > "$corpus/event"
printf '\xa3\x61\x74\x66create\x64name\x61r\x63max\x04' > "$corpus/create"
printf '\xa3\x61\x74\x63pub\x67channel\x66Global\x67content\xa1\x64code\x18\x66' > "$corpus/publish"
"$build/bench/relay/relay_frame_fuzz" -max_total_time="$seconds" -max_len=70000 -timeout=5 \
  -print_final_stats=1 "$corpus"
