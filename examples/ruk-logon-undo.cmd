@echo off
rem Group Policy logon script that takes the ruk tree at C:\ruk back again.
rem Once it is taken back, it prints "Nothing to undo for C:\ruk." and exits 0.
"%~dp0tandrivo.exe" --undo --notify C:\ruk
exit /b %errorlevel%
