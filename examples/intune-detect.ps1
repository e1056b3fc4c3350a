# Intune remediation, detection script. Run it using the logged-on credentials,
# in 64-bit PowerShell. It decides on the check's exit status alone, and its
# one line goes to Intune's report: 0, C:\ruk is set up for this user already,
# exit 0; 2 (a run would change something) or 1 (the check cannot tell),
# exit 1, and Intune runs the remediation script.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
& $tandrivo --check C:\ruk
if ($LASTEXITCODE -eq 0) {
    exit 0
}
exit 1
