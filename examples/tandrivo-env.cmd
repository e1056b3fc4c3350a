@echo off
rem Gives the console that calls it the environment of the ruk tree whose
rem root is its one argument, as tandrivo --print cmd prints it. Another
rem batch file calls it, and stops when it exits 1:
rem   call "%~dp0tandrivo-env.cmd" "%RUKROOT%"
rem   if errorlevel 1 exit /b 1
rem   mingw32-make all
rem tandrivo.exe is beside this file, or one folder up, as the zip unpacks.
rem When tandrivo refuses (no root, a character the code page lacks, a PATH
rem over 32,767 characters), this sets nothing and exits 1: the lines go
rem through a file under %TEMP%, which keeps tandrivo's exit status, and are
rem set only once it exited 0, after endlocal, in the caller's environment.
setlocal
set "tandrivo=%~dp0tandrivo.exe"
if not exist "%tandrivo%" set "tandrivo=%~dp0..\tandrivo.exe"
set "lines=%TEMP%\tandrivo-env-%RANDOM%%RANDOM%.txt"
"%tandrivo%" --print cmd "%~1" > "%lines%"
if errorlevel 1 (
  del "%lines%" 2>nul
  exit /b 1
)
endlocal & (for /f "usebackq delims=" %%L in ("%lines%") do set "%%L") & del "%lines%"
exit /b 0
