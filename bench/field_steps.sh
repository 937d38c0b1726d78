#!/usr/bin/env bash
# The technician's field steps in the built program under Xvfb with the demo
# data, the device's position given: a scanned label to the on-site page, the
# refusal far from the building, "Bakımı Tamamla" and "ÇÖZÜMÜ TAMAMLA", each
# from the tap to what it shows. Builds the benchmark, starts the local
# backend for it, stops it. BENCH_LOGS=DIR keeps the program's and the
# backend's logs there.
exec "$(dirname "$0")/demo_backend_run.sh" bench_field_steps "$@"
