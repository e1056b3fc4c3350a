# Intune remediation for every user of the computer, remediation script. Run
# it in the system context (logged-on credentials: No), in 64-bit PowerShell.
# (--notify would reach only the system account's own session, not the
# signed-in user's desktop, so it is left out: users see the tree after a
# restart.)
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
& $tandrivo --machine 'C:\Program Files\ruk'
exit $LASTEXITCODE
