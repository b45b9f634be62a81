# The checks of what ships, run by tools/test-all.sh on the Windows build's folder (sourced).
# Run from the checkout's root.

# Only system DLLs may be imported by what ships: the setup is one self-contained executable.
# And it runs on Windows XP SP3: no import of what XP lacks (cmake/xpcompat/forbidden-imports.txt,
# whose globs become anchored regular expressions here) and a PE subsystem version XP accepts.
check_imports() {
  local dir=$1 bad=0 f dump dlls d hits subsystem
  local forbidden
  forbidden=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' -e 's/[.]/\\./g' -e 's/[*]/.*/g' \
                  cmake/xpcompat/forbidden-imports.txt)
  [ -n "$forbidden" ] || { echo "cmake/xpcompat/forbidden-imports.txt is empty"; return 1; }
  while IFS= read -r -d '' f; do
    dump=$(i686-w64-mingw32-objdump -p "$f")
    dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z')
    for d in $dlls; do
      case "$d" in
        kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|comctl32.dll|comdlg32.dll| \
        msvcrt.dll|ws2_32.dll|crypt32.dll|wintrust.dll|wininet.dll|winhttp.dll|iphlpapi.dll|version.dll|shlwapi.dll| \
        gdiplus.dll|msimg32.dll|imm32.dll|uxtheme.dll|usp10.dll|secur32.dll|rpcrt4.dll|winmm.dll|psapi.dll|userenv.dll) ;;
        *) echo "$f imports $d"; bad=1 ;;
      esac
    done
    # "dll!function" for every import.
    hits=$(awk '/^\tDLL Name: / { dll = tolower($3); next }
                dll != "" && /^\t[0-9a-f]+\t/ { print dll "!" $NF }
                /^$/ { dll = "" }' <<<"$dump" | grep -Ex -f <(echo "$forbidden") || true)
    if [ -n "$hits" ]; then
      echo "$f imports what Windows XP lacks:" $hits; bad=1
    fi
    subsystem=$(awk '$1 == "MajorSubsystemVersion" { ma = $2 } $1 == "MinorSubsystemVersion" { mi = $2 }
                     END { print ma * 100 + mi }' <<<"$dump")
    if [ "$subsystem" -gt 501 ]; then echo "$f needs a Windows newer than XP (subsystem version)"; bad=1; fi
  done < <(find "$dir" \( -name '*.exe' -o -name '*.dll' \) -not -path '*/CMakeFiles/*' -print0)
  # Both shipped images are there; the second brand's finds the other setup window by its class
  # and hashes its download with the system's MD5.
  for f in korvane-setup.exe mirelda-setup.exe; do
    [ -f "$dir/app/$f" ] || { echo "$dir/app/$f is missing"; bad=1; }
  done
  if [ -f "$dir/app/mirelda-setup.exe" ]; then
    dump=$(i686-w64-mingw32-objdump -p "$dir/app/mirelda-setup.exe")
    hits=$(awk '/^\tDLL Name: / { dll = tolower($3); next }
                dll != "" && /^\t[0-9a-f]+\t/ { print dll "!" $NF }
                /^$/ { dll = "" }' <<<"$dump")
    for fn in user32.dll!FindWindowW user32.dll!SwitchToThisWindow advapi32.dll!CryptAcquireContextW \
              advapi32.dll!CryptCreateHash advapi32.dll!CryptHashData advapi32.dll!CryptGetHashParam \
              advapi32.dll!CryptDestroyHash advapi32.dll!CryptReleaseContext; do
      grep -Fxq "$fn" <<<"$hits" || { echo "mirelda-setup.exe does not import $fn"; bad=1; }
    done
  fi
  return $bad
}

# What users download: both executables there, stripped, with their symbols beside them. Prints the sizes
# and fails when one grew by more than 10 % over tools/shipped-sizes.txt; a commit that makes them
# larger on purpose updates that file with the new sizes.
check_sizes() {   # check_sizes BUILD-DIR
  local dir=$1 bad=0 exe size symbols base limit
  local baseline=tools/shipped-sizes.txt
  for exe in korvane-setup.exe mirelda-setup.exe; do
    [ -f "$dir/app/$exe" ] || { echo "$dir/app/$exe is missing"; bad=1; continue; }
    size=$(stat -c %s "$dir/app/$exe")
    symbols=$(stat -c %s "$dir/app/$exe.debug" 2>/dev/null || echo 0)
    base=$(awk -v f="$exe" '$1 == f { print $2 }' "$baseline")
    printf '%s: %s bytes (symbols beside it: %s.debug, %s bytes); baseline %s\n' \
      "$exe" "$size" "$exe" "$symbols" "${base:-none}"
    if [ -z "$base" ]; then
      echo "$exe has no size in $baseline"; bad=1; continue
    fi
    limit=$((base + base / 10))
    if [ "$size" -gt "$limit" ]; then
      echo "$exe grew by more than 10 % ($size bytes > $limit): explain it and update $baseline"; bad=1
    fi
    if i686-w64-mingw32-objdump -h "$dir/app/$exe" | grep -q ' \.debug_'; then
      echo "$exe carries debug sections: it ships stripped"; bad=1
    fi
  done
  return $bad
}
