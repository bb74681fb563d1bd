#!/usr/bin/env python3
"""Checks the direction of includes inside apps/desktop/src, and hand-written try blocks in view code.

Run from anywhere: python3 scripts/check-includes.py [--fail-on-try]
Exit status 1 when a rule is broken (and, with --fail-on-try or TRY_FAILS, on a try block)."""
import argparse, os, re, sys

# A hand-written try block in view code fails the check; the guarded action handles failures.
TRY_FAILS = True

SRC = 'apps/desktop/src/'
# Lowest first. A file may include its own layer or one below; features only their own folder.
LAYERS = ['foundation', 'platform', 'state', 'features', 'shell', 'phone', 'app']
# Folders whose code draws and handles the user's actions.
VIEW_LAYERS = {'features', 'shell', 'phone'}
# View files that map a failure to the user's text: the only places a try block belongs.
TRY_ALLOWED = {
    'apps/desktop/src/features/projects/ProjectErrorMessage.cpp',
    'apps/desktop/src/features/sync/SyncFailureTexts.cpp',
    # Not views: a feature's background state, which prints its tagged line and goes on.
    'apps/desktop/src/features/sync/SyncRunStatus.cpp',
    'apps/desktop/src/features/today/TodoRailFeed.cpp',
}
# Includes that break the rule on purpose, (from, to) under apps/desktop/src, each with its reason.
ALLOWED = {
    # The settings page holds the sync, about and calendar tabs; handing it its tabs from app/
    # would change how the page is built.
    ('features/settings/SettingsPage.cpp', 'features/about/AboutPage.h'),
    ('features/settings/SettingsPage.cpp', 'features/sync/SyncPage.h'),
    ('features/settings/SettingsPage.cpp', 'features/calendar/ContactEventSettingsPanel.h'),
    ('features/settings/SettingsPage.cpp', 'features/calendar/FestivalSettingsPanel.h'),
    # The inbox page shows the recurring tasks' section under the pool.
    ('features/todos/TodoPoolPage.cpp', 'features/recurring/RecurringTaskSection.h'),
    # The blueprint shows the goals' upstream panel; the panel brings the painted goal list with it.
    ('features/blueprint/GoalsBlueprintPage.cpp', 'features/goals/GoalUpstreamPanel.h'),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TRY = re.compile(r'\btry\s*\{')
MODULES = ('core_domain/', 'core_db/', 'core_data/', 'core_sync/', 'embedding/')

RULE = """include direction in apps/desktop/src (lowest first):
  foundation < platform < state < features/<name> < shell < phone < app
  a file includes only its own layer or a lower one; a feature folder includes no other
  feature folder (features meet through foundation, state and core_*; the shell and app/ put
  them together);
  core_* and embedding include nothing from apps/.
try blocks in view folders (features, shell, phone) only in the error-mapping helpers."""


def layer_of(rel):
    parts = rel.split('/')
    top = parts[0]
    if top not in LAYERS:
        return None, None
    if top == 'features':
        return LAYERS.index(top), parts[1] if len(parts) > 2 else None
    return LAYERS.index(top), None


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--fail-on-try', action='store_true')
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    args = ap.parse_args()
    os.chdir(args.root)
    print(RULE)
    errors, tries, used = [], [], set()
    for top in [SRC.rstrip('/'), *[m.rstrip('/') for m in MODULES]]:
        for d, _, fs in os.walk(top):
            for f in sorted(fs):
                if not f.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(d, f).replace(os.sep, '/')
                text = strip_comments(open(path, encoding='utf-8', errors='replace').read())
                includes = INCLUDE.findall(text)
                if not path.startswith(SRC):
                    errors += [f'{path}: includes {i} (a module never includes the app)'
                               for i in includes if i.startswith('apps/')]
                    continue
                rel = path[len(SRC):]
                layer, feature = layer_of(rel)
                if layer is None:
                    errors.append(f'{path}: in no known folder ({", ".join(LAYERS)})')
                    continue
                for inc in includes:
                    if not inc.startswith(SRC):
                        continue
                    target = inc[len(SRC):]
                    if (rel, target) in ALLOWED:
                        used.add((rel, target))
                        continue
                    tl, tf = layer_of(target)
                    if tl is None:
                        errors.append(f'{path}: includes {inc}, in no known folder')
                    elif tl > layer:
                        errors.append(f'{path}: includes {inc} ({LAYERS[layer]} -> higher {LAYERS[tl]})')
                    elif tl == layer and feature and tf and tf != feature:
                        errors.append(f'{path}: includes {inc} (feature {feature} -> feature {tf})')
                if LAYERS[layer] in VIEW_LAYERS and path not in TRY_ALLOWED:
                    n = len(TRY.findall(text))
                    if n:
                        tries.append((path, n))
    for pair in sorted(ALLOWED - used):
        print('note: allowed include no longer made, drop it from ALLOWED: %s -> %s' % pair)
    for pair in sorted(used):
        print('allowed: %s -> %s' % pair)
    for e in errors:
        print('error: ' + e)
    try_fails = TRY_FAILS or args.fail_on_try
    for path, n in tries:
        print(f'{"error" if try_fails else "warning"}: {path}: {n} try block(s) outside the guarded action')
    if tries:
        print(f'{sum(n for _, n in tries)} try blocks in {len(tries)} view files'
              + ('' if try_fails else ' (warnings; --fail-on-try or TRY_FAILS = True makes them errors)'))
    if errors or (try_fails and tries):
        print(f'check-includes: FAILED ({len(errors)} include errors)')
        return 1
    print('check-includes: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
