[Setup]
AppName=My Photo Show
AppVerName=My Photo Show
DefaultDirName={pf}\My Photo Show
DefaultGroupName=My Photo Show
outputdir="/home/me/Out/"
OutputBaseFilename="setup"
[Files]
Source:"/opt/dorix/DorixSaver.scr"; DestDir: "{sys}\"; DestName: "My Photo Show.scr"
Source:"/opt/dorix/DorixSaver.001"; DestDir: "{sys}\"; flags: uninsneveruninstall
Source:"/home/me/sun.jpg"; DestDir: "{app}\sample"
Source:"/opt/dorix/MPEGDLL.DLL"; DestDir: "{sys}\"
Source:"/opt/dorix/Compile/Readme.txt"; DestDir: "{app}\"; flags: isreadme
Source:"/opt/dorix/Compile/My Photo Show.002"; DestDir: "{sys}\"; DestName: "My Photo Show.002"
[Registry]
Root: HKCU; Subkey: "Software\Quillon\My Photo Show"; ValueType: string; ValueName: ""; ValueData: {app}; flags: uninsdeletekey
[INI]
Filename: "{win}\system.INI"; Section: "boot"; Key: "SCRNSAVE.EXE"; String: "{sys}\MyPhot~1.scr"
[Icons]
Name: "{group}\My Photo Show"; Filename: "{sys}\My Photo Show.scr"
Name: "{userdesktop}\My Photo Show"; Filename: "{sys}\My Photo Show.scr"
Name: "{group}\Uninstall"; Filename: "{app}\unins000.exe"
Name: "{app}\My Photo Show"; Filename: "{sys}\My Photo Show.scr"
Name: "{group}\Readme"; Filename: "{app}\readme.txt"
