# Intune remediation for every user of the computer, detection script. Run it
# in the system context (logged-on credentials: No), in 64-bit PowerShell. It
# decides on the check's exit status alone, and its one line goes to Intune's
# report: 0, the machine environment holds C:\ruk already, exit 0; 2 (a run
# would change something) or 1 (the check cannot tell), exit 1, and Intune
# runs the remediation script.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
& $tandrivo --check --machine C:\ruk
if ($LASTEXITCODE -eq 0) {
    exit 0
}
exit 1
