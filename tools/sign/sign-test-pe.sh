#!/usr/bin/env bash
# Signs a PE file for tests with a test CA, on the build host (openssl and osslsigncode).
# The CA lives in --ca-dir and is made on first use, so every fixture of one folder chains to the
# same root: tests trust <ca-dir>/ca.pem. Leaf certificates are made fresh for every file.
#
#   sign-test-pe.sh --ca-dir DIR [--cn NAME] [--o ORGANIZATION] [--kind KIND] [--hash sha256|sha1]
#                   [--no-root] [--tamper] IN OUT
#
# The leaf's subject is CN=NAME, O=ORGANIZATION (O defaults to NAME).
# KIND: good (default), expired, not-yet-valid, no-code-signing, self-signed, untrusted (issued by
# a second CA, <ca-dir>/other-ca.pem, that tests do not trust). --tamper inverts one byte of the
# DOS header after signing: the signature stays readable, the digest no longer matches.
set -euo pipefail

ca_dir="" cn="Korvane Test Publisher" o="" kind="good" hash="sha256" embed_root=1 tamper=0
usage() { sed -n '2,16p' "$0" >&2; exit 2; }
while [ $# -gt 2 ]; do
  case "$1" in
    --ca-dir) ca_dir="$2"; shift 2 ;;
    --cn) cn="$2"; shift 2 ;;
    --o) o="$2"; shift 2 ;;
    --kind) kind="$2"; shift 2 ;;
    --hash) hash="$2"; shift 2 ;;
    --no-root) embed_root=0; shift ;;
    --tamper) tamper=1; shift ;;
    *) usage ;;
  esac
done
[ $# -eq 2 ] && [ -n "$ca_dir" ] || usage
in="$1" out="$2"
[ -n "$o" ] || o="$cn"
case "$hash" in sha1|sha256) ;; *) usage ;; esac
for tool in openssl osslsigncode; do
  command -v "$tool" >/dev/null || { echo "sign-test-pe.sh: $tool is not installed" >&2; exit 1; }
done

mkdir -p "$ca_dir"
ca_dir="$(cd "$ca_dir" && pwd)"
work="$(mktemp -d -t sign-test-pe.XXXXXX)"
trap 'rm -rf "$work"' EXIT

escape() { printf '%s' "$1" | sed 's/[\\/+=]/\\&/g'; }
subject() {  # common-name [organization]: a subject for -subj, with its separators escaped
  printf '/CN=%s/O=%s' "$(escape "$1")" "$(escape "${2:-Korvane Tests}")"
}

make_ca() {  # name common-name
  [ -s "$ca_dir/$1.pem" ] && [ -s "$ca_dir/$1.key" ] && return
  openssl req -x509 -utf8 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -keyout "$ca_dir/$1.key.tmp" -out "$ca_dir/$1.pem.tmp" -subj "$(subject "$2")" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "subjectKeyIdentifier=hash" 2>/dev/null
  mv "$ca_dir/$1.key.tmp" "$ca_dir/$1.key"
  mv "$ca_dir/$1.pem.tmp" "$ca_dir/$1.pem"
}

issue() {  # ca-name start end extended-key-usage
  cat > "$work/ext.cnf" <<CNF
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = $4
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
CNF
  cat > "$work/ca.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
database = $work/index.txt
new_certs_dir = $work
certificate = $ca_dir/$1.pem
private_key = $ca_dir/$1.key
rand_serial = yes
default_md = sha256
policy = any_name
unique_subject = no
email_in_dn = no
[ any_name ]
commonName = supplied
organizationName = optional
CNF
  : > "$work/index.txt"
  openssl req -utf8 -newkey rsa:2048 -nodes -keyout "$work/leaf.key" -out "$work/leaf.csr" \
    -subj "$(subject "$cn" "$o")" 2>/dev/null
  openssl ca -batch -utf8 -notext -config "$work/ca.cnf" -extfile "$work/ext.cnf" \
    -startdate "$2" -enddate "$3" -in "$work/leaf.csr" -out "$work/leaf.pem" 2>"$work/ca.log" \
    || { cat "$work/ca.log" >&2; exit 1; }
}

at() { date -u -d "$1" +%Y%m%d%H%M%SZ; }

# One build may sign several files into the same CA folder at once.
exec 9>"$ca_dir/.lock"
flock 9
make_ca ca "Korvane Test Root CA"
root="$ca_dir/ca.pem"
case "$kind" in
  good) issue ca "$(at '-1 day')" "$(at '+5 years')" codeSigning ;;
  expired) issue ca 20200101000000Z 20200201000000Z codeSigning ;;
  not-yet-valid) issue ca "$(at '+10 years')" "$(at '+11 years')" codeSigning ;;
  no-code-signing) issue ca "$(at '-1 day')" "$(at '+5 years')" serverAuth ;;
  untrusted)
    make_ca other-ca "Korvane Unknown CA"
    root="$ca_dir/other-ca.pem"
    issue other-ca "$(at '-1 day')" "$(at '+5 years')" codeSigning ;;
  self-signed)
    openssl req -x509 -utf8 -newkey rsa:2048 -nodes -sha256 -days 1825 -keyout "$work/leaf.key" \
      -out "$work/leaf.pem" -subj "$(subject "$cn" "$o")" -addext "basicConstraints=CA:FALSE" \
      -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
    embed_root=0 ;;
  *) usage ;;
esac
flock -u 9

extra=()
[ "$embed_root" = 1 ] && extra=(-ac "$root")
rm -f "$out"
osslsigncode sign -certs "$work/leaf.pem" -key "$work/leaf.key" "${extra[@]}" \
  -n "Korvane test program" -h "$hash" -in "$in" -out "$out" >"$work/sign.log" 2>&1 \
  || { cat "$work/sign.log" >&2; rm -f "$out"; exit 1; }

if [ "$tamper" = 1 ]; then
  # Offset 0x30 lies in the DOS header's reserved words: covered by the digest, read by nobody.
  byte=$(od -An -tu1 -j48 -N1 "$out" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$out" bs=1 seek=48 conv=notrunc status=none
fi
