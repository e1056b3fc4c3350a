# Intune remediation for every user of the computer, remediation script. Run
# it in the system context (logged-on credentials: No), in 64-bit PowerShell.
# (--notify would reach only the system account's own session, not the
# signed-in user's desktop, so it is left out: users see the tree after a
# restart; --switch takes back an earlier tree's runs first, so that users get
# this tree alone.) It exits with the program's status: 0 when the tree is
# set, 1 when it failed or could not be run.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
if (-not (Test-Path -LiteralPath $tandrivo -PathType Leaf)) {
    "Tandrivo is missing: $tandrivo does not exist."
    exit 1
}
# Intune reports a remediation that writes to standard error as failed,
# whatever its exit status: the program's warnings go to the output instead.
& $tandrivo --switch --machine 'C:\Program Files\ruk' 2>&1 | ForEach-Object { "$_" }
# Intune's report shows the last line written: the status and the root, not
# the program's restart banner. No status at all (the program did not run)
# is a failure too.
$status = $LASTEXITCODE
if ($status -isnot [int]) {
    "Failed: tandrivo gave no exit status for C:\Program Files\ruk."
    exit 1
}
if ($status -eq 0) {
    "Set for every user (status 0): C:\Program Files\ruk"
} else {
    "Failed (status $status): C:\Program Files\ruk"
}
exit $status
