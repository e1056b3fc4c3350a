# Intune remediation, remediation script. Run it using the logged-on credentials,
# in 64-bit PowerShell.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
& $tandrivo --notify C:\ruk
exit $LASTEXITCODE
