; The installer of Quillon for Windows: Quillon.exe and vaultix.dll into
; Program Files, a Start-menu shortcut under the program's Chinese name, an
; entry in "Programs and Features", and an uninstaller that leaves the
; operator's log (log.txt) in place. Built by win/CMakeLists.txt with makensis:
;   makensis -DVERSION=x.y.z -DBIN_DIR=<folder with the two files>
;            -DICON=<quillon.ico> -DOUT_FILE=<setup.exe> -DBITS=32|64 installer.nsi
; BITS=64 makes the installer of the 64-bit build: itself a 64-bit program,
; into the 64-bit Program Files and the 64-bit registry view.
; Silent install and uninstall: "setup.exe /S", "uninstall.exe /S".
Unicode true
!if ${BITS} == 64
Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Quillon"
!define CHINESE_NAME "禾朗电子锁管理程序"
!define COMPANY "Norvane-Harlo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${CHINESE_NAME}"
Caption "${CHINESE_NAME} ${VERSION}"
OutFile "${OUT_FILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
!if ${BITS} == 64
InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=2052 "FileDescription" "${CHINESE_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 ${COMPANY}"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro REGISTRY_VIEW
!if ${BITS} == 64
    SetRegView 64
!endif
!macroend

Function .onInit
    !insertmacro REGISTRY_VIEW
FunctionEnd

Function un.onInit
    !insertmacro REGISTRY_VIEW
FunctionEnd

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${BIN_DIR}\Quillon.exe"
    File "${BIN_DIR}\vaultix.dll"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${CHINESE_NAME}.lnk" "$INSTDIR\Quillon.exe" "" "$INSTDIR\Quillon.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${CHINESE_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quillon.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The operator's log stays: the folder goes only when nothing else is in it.
Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${CHINESE_NAME}.lnk"
    Delete "$INSTDIR\Quillon.exe"
    Delete "$INSTDIR\vaultix.dll"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
