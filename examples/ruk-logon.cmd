@echo off
rem Group Policy logon script: gives the user the ruk tree at C:\ruk, once.
rem tandrivo.exe sits beside this script, in the policy's Scripts folder.
rem It decides on exit statuses alone: the check exits 0 when C:\ruk is set
rem already, 2 when a run would change something, 1 when it cannot tell.
rem Exit status: 0 when set now or already set, 1 when something failed.
"%~dp0tandrivo.exe" --check C:\ruk
set "status=%errorlevel%"
if "%status%"=="0" exit /b 0
if not "%status%"=="2" exit /b 1
"%~dp0tandrivo.exe" --notify C:\ruk
if errorlevel 1 exit /b 1
exit /b 0
