#!/usr/bin/env bash
# The floor check (scripts/check-floors) on small trees of one including file
# each: it must fail exactly on an include that runs up a floor, on a folder
# without a floor and on a path that climbs out with "..".
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# file | its include line | fails (1) or passes (0)
while IFS='|' read -r file line fails; do
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '#pragma once\n\n%s\n' "$line" > "$tree/$file"
    if "$check" "$tree" > "$work/out" 2>&1; then got=0; else got=1; fi
    if [ "$got" != "$fails" ]; then
        echo "FAILED: $file with '$line': expected $([ "$fails" = 1 ] && echo a failure || echo a pass), got:"
        cat "$work/out"
        failures=$((failures + 1))
    fi
done <<'CASES'
components/list_page.h|#include "screens/home/home_screen.h"|1
components/detail_page.h|#include "widgets/app_bars.h"|1
services/lists/store.cpp|#include "providers/technician_provider.h"|1
utils/helper.h|#include "models/city.h"|1
platform/ui/desktop_platform.cpp|#include "components/question_dialog.h"|1
layouts/desktop_screens.cpp|#include "screens/auth/auth_pages.h"|1
widgets/audio_player.cpp|#include "screens/chat/chat_format.h"|1
screens/chat/chat.cpp|#include "app/connectivity_binding.h"|1
main.cpp|#include "app/elevator_app.h"|0
screens/home/home.cpp|#include "components/list_page.h"|0
components/list_page.cpp|#include "layouts/screen.h"|0
enums/user_role.h|#include "theme/app_colors.h"|0
theme/app_colors.h|#include "enums/label_color.h"|0
providers/lists/store.cpp|#include "documents/list_report.h"|0
widgets/player.cpp|#include <QWidget>|0
screens/chat/chat.cpp|#include "chat_local.h"|0
extras/tool.h|#include "utils/logger.h"|1
utils/helper.h|#include "../models/city.h"|1
CASES
[ "$failures" = 0 ] && echo "every case as expected"
exit "$failures"
