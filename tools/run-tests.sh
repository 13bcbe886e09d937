#!/usr/bin/env bash
# Builds everything (Release, warnings as errors) and runs every test under a virtual X display,
# then runs the host surface and the outside-input parsing under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the concurrency tests under ThreadSanitizer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds="${CANTIFLORA_TEST_BUILD_DIR:-$root/build}"
jobs="${CANTIFLORA_TEST_JOBS:-$(nproc)}"
# The compiler cache keys on paths relative to the clone, so that clones in other folders share it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

"$root/tools/install-deps.sh"

run_ctest() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 900 "${@:2}")
}

# The CPU time (user + system) of every finished child process of this script, in seconds, into
# cpu_seconds. "times" runs here, in this shell: in a subshell it would see none of the children.
times_file="$(mktemp)"
read_children_cpu() {
    times > "$times_file"
    cpu_seconds="$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; ++i) { split ($i, part, "m"); sub ("s", "", part[2]); total += part[1] * 60 + part[2] }
        printf "%.1f", total }' "$times_file")"
}

stage_name=""
stage_cpu_start=0
stage_wall_start=0
begin_stage() {
    end_stage
    stage_name="$1"
    read_children_cpu
    stage_cpu_start="$cpu_seconds"
    stage_wall_start="$SECONDS"
    echo "== $stage_name"
}
end_stage() {
    if [[ -n "$stage_name" ]]; then
        read_children_cpu
        awk -v name="$stage_name" -v cpu="$cpu_seconds" -v start="$stage_cpu_start" -v wall="$((SECONDS - stage_wall_start))" \
            'BEGIN { printf "== %s: %.1f CPU minutes, %d s\n", name, (cpu - start) / 60, wall }'
        stage_name=""
    fi
}
finish() {
    end_stage
    rm -f "$times_file"
}
trap finish EXIT

begin_stage "Release build: every test"
cmake -S "$root" -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTIFLORA_WERROR=ON
cmake --build "$builds/test" -j "$jobs"
run_ctest "$builds/test"

# Sanitizer builds compile only what their suites need, at -O1 without debug information. They
# use the RelWithDebInfo type with its flags replaced: JUCE's recommended flags add -O3 to every
# Release compile, which would override the -O1. The long randomised and stress tests repeat less
# there (tests/support/SanitizerBuild.h); the Release run above always runs them in full.
# They take the skin, icons, responses and knock sounds that the Release build drew.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" -DCANTIFLORA_BENCH=OFF -DCANTIFLORA_WERROR=ON
                 "-DCANTIFLORA_DRAWN_ASSETS=$builds/test/resources/assets")

# The host surface, and the tests that parse what comes from outside: host chunks, preset files,
# clipboard text, the MIDI-learn map and the settings stores, all through the guarded XML reader,
# the files that stand in their place (FIFOs, links to devices, huge sparse files) and how the
# writers keep them, the preset box's folder tree, the preset library's names, files, favourites
# file, folder scan and archives, the bytes that are not UTF-8 (typed values through both
# deliverables, names on the disk and in archives, link targets, the environment) with the one
# check they pass, the one reader of a typed number (every parameter's texts and slips, exponents
# and digits by the thousand), and the editors of both deliverables opened beside font files and
# font-folder variables that are not UTF-8 (FontFoldersEditorHostTest, in the host label below); and the skin decoder's
# inflater given data that is no valid stream.
# JUCE's leak detector is compiled into this build as well: the editor host tests read its reports
# when they unload the deliverables.
begin_stage "AddressSanitizer and UndefinedBehaviorSanitizer: host surface and outside input"
cmake -S "$root" -B "$builds/asan" -G Ninja "${sanitizer_flags[@]}" -DCANTIFLORA_SANITIZE=address,undefined -DCANTIFLORA_LEAK_CHECK=ON
cmake --build "$builds/asan" -j "$jobs" --target cantiflora-tests-host cantiflora-tests-host-clap cantiflora-tests-host-clap-adapter \
    cantiflora-tests-host-clap-window cantiflora-tests-host-window cantiflora-tests-core cantiflora-tests-controls \
    cantiflora-tests-presets
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The editor's look and feel in a host (stored scale, grip, idle paints, drags, menus, taps, MIDI
# learn and a lock from the menus, the host's notes on the keys, the pedal order) is the Release
# run's; here only what can touch freed or leaked memory: many editors opened and closed while
# audio runs, and several at once (the leak test does both, so the two editor tests that do one
# each are the Release run's too), editors closed in the middle of a drag, and the deliverables
# loading and deleting preset files.
run_ctest "$builds/asan" -L host -E "(EditorHostTest\.(OpensAtTheStoredScale|TheGripDrag|ADoubleClickOnTheGrip|AnIdleEditorPaintsNothing|AtDoubleScaleThePanelIsDrawn|ARealDragOnAKnob|TheOptionsMenuOpens|OpensAndClosesManyTimesWhileAudioRuns|SeveralEditorsRunInOneProcess)|PedalOrderEditorHostTest\.|MidiLearnEditorHostTest\.|StateChangeEditorHostTest\.|TapEditorHostTest\.|HostNotesKeyboardEditorHostTest\.|ClapHostResize\.)"
run_ctest "$builds/asan" -L core -R "(^|/)(HostChunk|BadHostChunk|XmlChunk|ChunkPage|BadPresetFile|OutsidePresetFile|StateXml|MidiLearn|MidiLearnMapFile|MidiLearnOutsideMap|SettingsStoreFiles|SettingsStoreOutsideFile|SettingsValueReading|KeptStoreFile|KeptStoreFiles|RefusedStoreFile|FailedStoreSave|SettingsStoreLoadCreatesNothing|SettingsStoreLinkedFile|GuardedXmlReader|GuardedXmlReaderRefuses|DeclaredEncoding|DeclaredLatin1Preset|OutsideXmlFile|OutsideText|OutsideTextBytes|FolderTree|DiskPathsAbsolute|DiskPathsFolder|OutsideEnvironmentVariable|EnvironmentFolders|OutsideEnvironmentProgram|TypedNumber|TypedNumberRead|ValueTextsReadBack|Utf8XmlWriter|Utf8XmlWriterDocument)\."
run_ctest "$builds/asan" -L controls -R "(^|/)(PresetBox[A-Za-z]*|PresetFolderWalk|DesktopFileDialogFixture|SteppedInflater)\."
run_ctest "$builds/asan" -L presets
unset UBSAN_OPTIONS

# Every test labelled "concurrency": hand-overs between the audio thread and the others, the
# convolution's background threads, the skin cache's re-render thread, the preset library's scanner
# and the real-time safety test.
begin_stage "ThreadSanitizer: concurrency"
cmake -S "$root" -B "$builds/tsan" -G Ninja "${sanitizer_flags[@]}" -DCANTIFLORA_SANITIZE=thread
cmake --build "$builds/tsan" -j "$jobs" --target cantiflora-tests-core cantiflora-tests-convolution cantiflora-tests-controls \
    cantiflora-tests-presets
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest "$builds/tsan" -L concurrency
end_stage
