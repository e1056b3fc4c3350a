@echo off
rem Group Policy logon script that takes the ruk tree at C:\ruk back again.
rem The check exits 0 once nothing is left to take back ("Nothing to undo for
rem C:\ruk."), 2 while a run of C:\ruk is recorded, 1 when it cannot tell.
"%~dp0tandrivo.exe" --check --undo C:\ruk
set "status=%errorlevel%"
if "%status%"=="0" exit /b 0
if not "%status%"=="2" exit /b 1
"%~dp0tandrivo.exe" --undo --notify C:\ruk
if errorlevel 1 exit /b 1
exit /b 0
