# Intune remediation for every user of the computer, detection script. Run it
# in the system context (logged-on credentials: No), in 64-bit PowerShell. It
# decides on the check's exit status alone, and its one line goes to Intune's
# report: 0, the machine environment holds the tree already and no other, exit
# 0; 2 (a switch would change something) or 1 (the check cannot tell, or the tree may be
# changed by others than administrators), exit 1, and Intune runs the
# remediation script. The tree is unpacked under C:\Program Files, where only
# administrators may change it.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
& $tandrivo --check --switch --machine 'C:\Program Files\ruk'
if ($LASTEXITCODE -eq 0) {
    exit 0
}
exit 1
