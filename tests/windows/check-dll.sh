#!/usr/bin/env bash
# Checks the plug-in DLL's export table and imports as the PE headers list them:
#   check-dll.sh OBJDUMP DLL
# Exactly the VST 2.4 entry and the seven AAX entries are exported, and only system DLLs are
# imported: no MinGW runtime (libgcc, libstdc++, winpthread) and no zlib, libpng or libjpeg DLL.
set -euo pipefail
objdump="$1"
dll="$2"
headers="$("$objdump" -p "$dll")"

exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)"
expected="$(printf '%s\n' VSTPluginMain ACFRegisterPlugin ACFRegisterComponent ACFGetClassFactory \
    ACFCanUnloadNow ACFStartup ACFShutdown ACFGetSDKVersion | sort)"
status=0
if [ "$exports" != "$expected" ]; then
    echo "exports differ:"
    diff <(echo "$expected") <(echo "$exports") || true
    status=1
fi

imports="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")"
if [ -z "$imports" ]; then
    echo "no import table found"
    status=1
fi
while read -r name; do
    case "${name,,}" in
        libgcc*|libstdc++*|libwinpthread*|zlib*|libz*|libpng*|libjpeg*|libssp*)
            echo "imports a runtime DLL that Windows does not have: $name"
            status=1 ;;
    esac
done <<<"$imports"

# A 64-bit DLL.
grep -q 'file format pei-x86-64' <<<"$headers" || { echo "not a PE32+ x86-64 file"; status=1; }
grep -qi 'DLL' <<<"$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")" || { echo "not a DLL"; status=1; }

if [ "$status" = 0 ]; then
    echo "exports: $(echo $exports)"
    echo "imports: $(echo $imports)"
fi
exit "$status"
