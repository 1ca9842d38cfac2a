#!/usr/bin/env bash
# Runs the rkcore tool as a user would and checks what it prints and how it exits.
#   cli_test.sh PATH-TO-rkcore
set -u
rkcore=$1
failures=0
passes=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_line "ARGS..." PATTERN: standard output has a line matching PATTERN (grep -E) and status 0.
expect_line() {
  local pattern=$1; shift
  local out status
  out=$("$rkcore" "$@" 2>/dev/null); status=$?
  if [ $status -ne 0 ]; then fail "rkcore $* exited $status"; return; fi
  if printf '%s\n' "$out" | grep -Eq -- "$pattern"; then passes=$((passes + 1)); else
    fail "rkcore $*: no line matching /$pattern/ in:"; printf '%s\n' "$out" | sed 's/^/    /'
  fi
}

# expect_usage_error ARGS...: exit status 2, one line on standard error starting "rkcore COMMAND: " ("rkcore: "
# without a command), nothing on standard output.
expect_usage_error() {
  local out err status
  err=$("$rkcore" "$@" 2>&1 >/dev/null); status=$?
  out=$("$rkcore" "$@" 2>/dev/null)
  if [ $status -ne 2 ]; then fail "rkcore $* exited $status, not 2"; return; fi
  if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || ! [[ "$err" =~ ^rkcore(\ [a-z-]+)?:\  ]]; then
    fail "rkcore $*: standard error is not one 'rkcore COMMAND: ' line: $err"; return
  fi
  if [ -n "$out" ]; then fail "rkcore $*: printed on standard output: $out"; return; fi
  passes=$((passes + 1))
}

expect_line '^text: +rw-r--r--$' perms 644
expect_line '^octal value: +644$' perms 644
expect_line '^text: +r--rwxr-x$' perms 475
expect_line '^text: +---r--r--$' perms 44
expect_line '^text: +rwx$' perms 7
expect_line '^listing text: +-rwsr-xr-x$' perms 0o4755
expect_line '^setuid: +yes$' perms 4755
expect_line '^octal value: +755$' perms -rwxr-xr-x
expect_line '^octal value: +655$' perms -- -rwsr-xr-x
expect_line '^mode: +4755$' perms -rwsr-xr-x
expect_line '^size text \(32-bit\): +"1023"$' size 1023
expect_line '^size text \(64-bit\): +"1.5KB"$' size 1536
expect_line '^size text \(64-bit\): +"4GB"$' size 4294967296
expect_line '^size text \(32-bit\): +\(above the 32-bit range\)$' size 4294967296
expect_line '^local time: +1999-01-05 00:00:01' lsdate 'Jan  5  1999'
expect_line ':30:01' lsdate 'Jan 15 10:30'
expect_line '^Usage: rkcore COMMAND' --help

expect_usage_error
expect_usage_error perms 89
expect_usage_error perms 12345
expect_usage_error perms rwx
expect_usage_error size -1
expect_usage_error size 12k
expect_usage_error lsdate 'Jan 15'
expect_usage_error lsdate 'January 15 10:30'
expect_usage_error ls --raw --json /

# rkcore ls: the table on standard output, the core's diagnostics on standard error.
expect_line '^-rw-r--r-- +1 root +root +[0-9]+ .* passwd$' ls --bytes /etc
expect_line '^lrwxrwxrwx .* sh -> dash$' ls /usr/bin
expect_line '^lrwxrwxrwx .* sh -> /usr/bin/dash$' ls --resolve-links /usr/bin
expect_line '^Item is a File$' ls --raw /etc/hostname
missing=/nonexistent-$$
out=$("$rkcore" ls "$missing" 2>/dev/null); status=$?
err=$("$rkcore" ls "$missing" 2>&1 >/dev/null)
if [ $status -eq 1 ] && [ -z "$out" ] && printf '%s\n' "$err" | grep -qx "rkcore ls: cannot read $missing: No such file or directory" &&
  printf '%s\n' "$err" | grep -q 'Error getting item statistics'; then passes=$((passes + 1)); else
  fail "rkcore ls $missing: status $status, standard output '$out', standard error '$err'"
fi

# rkcore ls over the objects: kinds, hidden items, patterns and sorts.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir "$fixture/bin" "$fixture/Alpha" "$fixture/Lib.bundle"
touch "$fixture/.dot" "$fixture/listed" "$fixture/beta.txt" "$fixture/Gamma.TXT"
printf 'listed\n' >"$fixture/.hidden"
ln -s beta.txt "$fixture/to-beta"
printf '[Desktop Entry]\nType=Link\nURL=file://%s/Alpha\n' "$fixture" >"$fixture/alias.desktop"
names() { "$rkcore" ls "$@" 2>/dev/null | sed -E 's/ -> .*$//' | awk '{print $NF}' | tr '\n' ' '; }
expect_names() {
  local expected=$1; shift
  local got; got=$(names "$@")
  if [ "$got" = "$expected" ]; then passes=$((passes + 1)); else fail "rkcore ls $*: '$got', not '$expected'"; fi
}
# Name order 0 runs Z to A, case-insensitive; --reverse gives A to Z.
expect_names 'to-beta Lib.bundle Gamma.TXT beta.txt Alpha alias.desktop ' --sort name "$fixture"
expect_names 'alias.desktop Alpha beta.txt Gamma.TXT Lib.bundle to-beta ' --sort name --reverse "$fixture"
expect_names 'Gamma.TXT beta.txt ' --match 'txt$' --sort name "$fixture"
expect_names '.dot .hidden beta.txt bin Lib.bundle listed ' --all --match '^[.bl]' --sort name --reverse "$fixture"
expect_line ' package +Lib.bundle$' ls "$fixture"
expect_line ' alias +alias.desktop$' ls "$fixture"
expect_line ' link +to-beta -> ' ls "$fixture"
expect_line ' folder +Alpha$' ls "$fixture"

# rkcore info and icon.
expect_line '^kind: +application \(6\)$' info /usr/bin/ls
expect_line '^kind: +symbolic link \(3\)$' info /usr/bin/sh
expect_line '^target: +/usr/bin/dash$' info /usr/bin/sh
expect_line '^kind: +alias \(5\)$' info "$fixture/alias.desktop"
expect_line "^target: +$fixture/Alpha$" info "$fixture/alias.desktop"
expect_line '^permissions: +rwxrwxrwx \(777\), sticky$' info /tmp
expect_line '^invisible: +yes$' info "$fixture/listed"
expect_line ': 128 x 128$' icon /usr/share "$fixture/icon.png"
if [ "$(od -An -tx1 -j16 -N8 "$fixture/icon.png" | tr -d ' \n')" = "0000008000000080" ]; then
  passes=$((passes + 1)); else fail "rkcore icon: the PNG is not 128 x 128"; fi
expect_usage_error info
expect_usage_error icon /usr/share

# rkcore url: the record and its forms; a password is never shown, traces included.
expect_line '^host: +host$' url 'sftp://me:pw@host:2222/data'
expect_line '^port: +2222$' url 'sftp://me:pw@host:2222/data'
expect_line '^clean: +sftp://me:@host:2222/data$' url 'sftp://me:pw@host:2222/data'
expect_line '^encapsulated: +ravix://<ftp://host/pub/x><0><0>$' url --append x ftp://host/pub
expect_line '^anonymous: +yes$' url ftp://host
expect_usage_error url http://h/
expect_usage_error url --append
secret='Sw0rdf1sh-$$'
all=$("$rkcore" url --trace "afp://me:$secret@host/vol/x" 2>&1)
if [[ "$all" == *"$secret"* ]] || ! printf '%s\n' "$all" | grep -q 'afp_url_parser : Password is \*\*\*\*\*\*\*\* and is'; then
  fail "rkcore url --trace shows the password or no trace:"; printf '%s\n' "$all" | sed 's/^/    /'
else passes=$((passes + 1)); fi
all=$("$rkcore" url --trace "smb://h/share" 2>&1 >/dev/null)
if printf '%s\n' "$all" | head -3 | tr '\n' '|' | grep -q '^afp_url_parser : Processing url|.>smb://h/share<|afp_url_parser : Prefix for url is wrong|$'; then
  passes=$((passes + 1)); else fail "rkcore url --trace smb://h/share: $all"; fi

# rkcore labels, alias and watch.
expect_line '^6  Red +#[0-9a-f]{6}  \([0-9]+, [0-9]+, [0-9]+\)  swatch l6.png 16x16$' labels
expect_line '^0  None .* no swatch$' labels
expect_usage_error labels extra
expect_usage_error alias resolve
scratch=$(mktemp -d)
echo data >"$scratch/item"
if "$rkcore" alias make "$scratch/item" "$scratch/record" && mv "$scratch/item" "$scratch/renamed" &&
  [ "$("$rkcore" alias resolve "$scratch/record")" = "$(realpath "$scratch")/renamed" ]; then
  passes=$((passes + 1)); else fail "rkcore alias does not follow a rename"; fi
head -c 20 "$scratch/record" >"$scratch/broken"
if "$rkcore" alias resolve "$scratch/broken" >/dev/null 2>&1; [ $? -eq 1 ]; then passes=$((passes + 1)); else
  fail "rkcore alias resolve of a truncated record is not status 1"; fi
"$rkcore" watch "$scratch/renamed" >"$scratch/watch.out" 2>/dev/null &
watcher=$!
sleep 1.2
touch -d '2001-02-03' "$scratch/renamed"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do grep -q changed "$scratch/watch.out" && break; sleep 0.2; done
kill -INT $watcher; wait $watcher; status=$?
if [ $status -eq 0 ] && [ "$(grep -c " changed $scratch/renamed\$" "$scratch/watch.out")" -eq 1 ]; then
  passes=$((passes + 1)); else fail "rkcore watch: status $status, output: $(cat "$scratch/watch.out")"; fi
rm -rf "$scratch"
# Sizes: the Get-Info lines of a file, a folder and a volume; du against du; types.
sizes="$fixture/sizes"
mkdir -p "$sizes/sub"
head -c 1500 /dev/zero > "$sizes/one"
: > "$sizes/two"
printf 'sub\n' > "$sizes/.hidden"
expect_line '^contains: +3 Files\. 1 Folders\. \( 1 hidden \)$' info "$sizes"
expect_line '^data: +.* on disk\. \( 1,504 bytes \)$' info "$sizes"
expect_line '^total: +.* on disk\. \( 1,500 bytes \)$' info "$sizes/one"
expect_line '^resource: +0 on disk\. \( 0 bytes \)$' info "$sizes/one"
expect_line '^capacity: +[0-9.]+[KMGT]?B$' info /
expect_line '^used: ' info /
for path in "$sizes" /etc; do
  expect_line "^$(du -s -B1 "$path" | cut -f1)	$path\$" du "$path"
  expect_line "^$(du -s -b "$path" | cut -f1)	$path\$" du --apparent "$path"
done
out=$("$rkcore" du "/nonexistent-$$" 2>/dev/null); status=$?
if [ $status -eq 1 ] && [ -z "$out" ]; then passes=$((passes + 1)); else fail "rkcore du of a missing path: $status '$out'"; fi
expect_usage_error du
expect_usage_error du --bytes /etc
expect_usage_error du --threads 0 /etc
expect_line "^$(du -s -B1 /etc | cut -f1)	/etc\$" du --threads 2 /etc
expect_usage_error type
data=$(mktemp -d)
mkdir "$data/Ravix"
out=$(XDG_DATA_HOME=$data "$rkcore" type photo.jpg photo.JPG notes.txt main.m | tr '\t\n' ' |')
if [ "$out" = "1 photo.jpg|0 photo.JPG|2 notes.txt|0 main.m|" ] && [ -f "$data/Ravix/Data Types.plist" ]; then
  passes=$((passes + 1)); else fail "rkcore type: '$out'"; fi
rm -r "$data/Ravix"
out=$(XDG_DATA_HOME=$data "$rkcore" type photo.jpg)
if [ "$out" = "0	photo.jpg" ] && [ ! -e "$data/Ravix" ]; then passes=$((passes + 1)); else
  fail "rkcore type without the Ravix folder: '$out'"; fi
rm -r "$data"
# Ctrl-C during a walk: the partial figures, marked, and a normal exit.
"$rkcore" info /usr > "$fixture/interrupted" 2>/dev/null &
walker=$!
sleep 0.2
kill -INT $walker 2>/dev/null
wait $walker; status=$?
if [ $status -eq 0 ] && grep -q '^contains:' "$fixture/interrupted"; then passes=$((passes + 1))
  grep -q '^size: +partial (interrupted)$' "$fixture/interrupted" || echo "note: the walk of /usr ended before Ctrl-C"
else fail "rkcore info /usr interrupted: status $status"; sed 's/^/    /' "$fixture/interrupted"; fi

echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
