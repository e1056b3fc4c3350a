@echo off
rem Group Policy logon script: gives the user the ruk tree at C:\ruk, once.
rem tandrivo.exe sits beside this script, in the policy's Scripts folder.
rem Exit status: 0 when set now or already set, 1 when something failed.
set "last="
for /f "delims=" %%L in ('"%~dp0tandrivo.exe" --dry-run C:\ruk') do set "last=%%L"
if "%last%"=="0 variables would change" (
  echo Tandrivo: C:\ruk already set
  exit /b 0
)
"%~dp0tandrivo.exe" --notify C:\ruk
exit /b %errorlevel%
