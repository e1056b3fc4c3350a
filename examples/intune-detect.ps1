# Intune remediation, detection script. Run it using the logged-on credentials,
# in 64-bit PowerShell. Exit 0: C:\ruk is set up for this user already.
# Exit 1: it is not, and Intune runs the remediation script.
$tandrivo = Join-Path $env:ProgramFiles 'Tandrivo\tandrivo.exe'
$plan = @(& $tandrivo --dry-run C:\ruk)
if ($LASTEXITCODE -eq 0 -and $plan[-1] -eq '0 variables would change') {
    Write-Output 'C:\ruk already set'
    exit 0
}
Write-Output $plan[-1]
exit 1
