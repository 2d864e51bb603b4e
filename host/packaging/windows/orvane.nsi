; Orvane's installer for 64-bit Windows. Per user: no administrator rights, installed under the
; user's own programs folder, registered with Windows' "Installed apps" under HKCU.
;   makensis -DVERSION=0.1.4 -DPROGRAM=<orvane.exe> -DLOADER=<WebView2Loader.dll>
;            -DOUTFILE=<Orvane_0.1.4_x64-setup.exe> orvane.nsi
; Silent with /S (installer and uninstaller alike): no question is asked, and what the member
; would have been told goes to install.log in the install folder. Neither runs while Orvane does
; (silent, they end with status 2): a running copy would keep its files and lose its member's
; call.

!macro REQUIRE name
  !ifndef ${name}
    !error "${name} must be defined: makensis -D${name}=..."
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE PROGRAM
!insertmacro REQUIRE LOADER
!insertmacro REQUIRE OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Orvane"
!define PUBLISHER "Orvane"
!define DESCRIPTION "Orvane desktop companion"
; The product identifier the program itself uses (reverse domain, then "desktop").
!define IDENTIFIER "example.orvane.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The WebView2 runtime registers its version ("pv") under this client, machine-wide (as a 32-bit
; program does) or for the user alone.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
; The lock a running copy holds (host/runtime/windows/single_instance.cpp), one per logon session.
!define INSTANCE_MUTEX "Local\${IDENTIFIER}.instance"
; tel: and sms: links: Orvane is offered for both in Windows' default apps and in its "How do
; you want to open this?" choice, through its capabilities; the member's choice is Windows' to
; keep, so the schemes' own keys are left alone.
!define PROGID "Orvane.PhoneLink"
!define CAPABILITIES "Software\${PRODUCT}\Capabilities"
; Start at login, as the program writes it (app/windows/run_key_autostart.cpp).
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"

!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A reinstall goes where the last one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Waits for a running copy to be quit, asking the member; silent, or when the member cancels,
; nothing is changed and the program ends with status 2.
!macro REFUSE_WHILE_RUNNING
  running:
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Choose Quit in the \
      menu of its icon in the notification area, then choose Retry." /SD IDCANCEL IDRETRY running
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext current
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

; Answers the installed WebView2 runtime's version in $0, or "" when there is none. An empty
; or all-zero version is what a removed runtime leaves behind.
Function FindWebView2
  SetRegView 64
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  File "/oname=orvane.exe" "${PROGRAM}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\orvane.exe" "" "$INSTDIR\orvane.exe" 0 \
    SW_SHOWNORMAL "" "${DESCRIPTION}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "${PRODUCT} phone link"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" \
    '"$INSTDIR\orvane.exe" "%1"'
  WriteRegStr HKCU "${CAPABILITIES}" "ApplicationName" "${PRODUCT}"
  WriteRegStr HKCU "${CAPABILITIES}" "ApplicationDescription" "Calls and texts from your Orvane number"
  WriteRegStr HKCU "${CAPABILITIES}" "ApplicationIcon" "$INSTDIR\orvane.exe,0"
  WriteRegStr HKCU "${CAPABILITIES}\URLAssociations" "tel" "${PROGID}"
  WriteRegStr HKCU "${CAPABILITIES}\URLAssociations" "sms" "${PROGID}"
  WriteRegStr HKCU "Software\RegisteredApplications" "${PRODUCT}" "${CAPABILITIES}"
  ; A start-at-login entry of an earlier install names the program where it is now.
  ReadRegStr $5 HKCU "${RUN_KEY}" "${PRODUCT}"
  ${If} $5 != ""
    WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\orvane.exe" --hidden'
  ${EndIf}

  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1

  FileOpen $4 "$INSTDIR\install.log" w
  FileWrite $4 "${PRODUCT} ${VERSION} installed in $INSTDIR$\r$\n"
  Call FindWebView2
  ${If} $0 != ""
    DetailPrint "WebView2 runtime $0 found"
    FileWrite $4 "WebView2 runtime: $0$\r$\n"
  ${Else}
    DetailPrint "The WebView2 runtime is missing: ${WEBVIEW2_DOWNLOAD}"
    FileWrite $4 "WebView2 runtime: missing. ${PRODUCT} shows its windows with it; install it \
      from ${WEBVIEW2_DOWNLOAD}$\r$\n"
    MessageBox MB_YESNO|MB_ICONINFORMATION "${PRODUCT} needs the Microsoft Edge WebView2 \
      Runtime to show its windows, and it is not installed on this computer.$\r$\n$\r$\nOpen \
      its download page now? (${WEBVIEW2_DOWNLOAD})" /SD IDNO IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    done:
  ${EndIf}
  FileClose $4
SectionEnd

; The member's browser storage (the webview's folder under local application data) is theirs
; and stays, as a reinstall would want it.
Section "Uninstall"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "Software\RegisteredApplications" "${PRODUCT}"
  DeleteRegKey HKCU "Software\${PRODUCT}"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${PRODUCT}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\orvane.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\install.log"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
