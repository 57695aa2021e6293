; The Windows installer: shows the licence, puts both programs, the
; licences, the third-party notices and the README into Program Files, adds
; a Start-menu entry for the window and an uninstaller that Apps & features
; lists. Built by scripts/package-windows.sh:
;
;   makensis -DVERSION=1.3.0 -DSTAGE=<folder with the files> -DICON=<tovira-qr.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
;
; A 64-bit installer for 64-bit programs: it writes the 64-bit registry view
; and Program Files without redirection, and 32-bit Windows refuses to start
; it rather than installing programs that cannot run there.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include FileFunc.nsh

!define APP "Tovira QR"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ToviraQR"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey "CompanyName" "Tovira"
VIAddVersionKey "LegalCopyright" ""

LicenseData "${STAGE}/LICENSE.txt"
; The MIT licence asks nothing of a user, so the page informs and moves on.
LicenseText "Tovira QR is free software under the MIT licence. The licences of the libraries it contains are in THIRD-PARTY-NOTICES.txt." "$(^NextBtn)"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/tovira-qr.exe"
  File "${STAGE}/labelprinter.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/THIRD-PARTY-NOTICES.txt"
  File "${STAGE}/UBUNTU-FONT-LICENCE.txt"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut shows the icon inside tovira-qr.exe.
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\tovira-qr.exe" "" "$INSTDIR\tovira-qr.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tovira"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tovira-qr.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Apps & features shows the size from here (in KiB).
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes only what the installer put there: a folder holding anything else
; (labels a user saved next to the program) stays.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\tovira-qr.exe"
  Delete "$INSTDIR\labelprinter.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\UBUNTU-FONT-LICENCE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
