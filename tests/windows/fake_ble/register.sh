#!/usr/bin/env bash
# Registers the fake Windows Runtime Bluetooth LE component in a Wine prefix
# for the classes the programs activate:
#
#   register.sh WINE_RUN WINEPREFIX FAKE_DLL
#
# Wine's combase looks an activatable class up under
# HKLM\Software\Microsoft\WindowsRuntime\ActivatableClassId\<class> and loads
# the DLL its DllPath names (ActivationType 0: in process). With no
# TOVIRA_FAKE_BLE in its environment the component says the machine has no
# adapter, so every other Windows test sees a machine without Bluetooth.
set -euo pipefail
wine_run=$1 prefix=$2 dll=$3
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
windows_path="Z:${dll//\//\\\\}"
{
  printf 'REGEDIT4\r\n'
  for class in Windows.Devices.Bluetooth.BluetoothAdapter Windows.Devices.Bluetooth.BluetoothLEDevice \
    Windows.Devices.Bluetooth.Advertisement.BluetoothLEAdvertisementWatcher; do
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\%s]\r\n' "$class"
    printf '"DllPath"="%s"\r\n"ActivationType"=dword:00000000\r\n"Threading"=dword:00000000\r\n' "$windows_path"
  done
} >"$reg"
timeout -k 5 120 "$wine_run" "$prefix" regedit /S "Z:${reg//\//\\}"
# regedit returns before the registry server has written the keys out.
WINEPREFIX=$prefix timeout -k 5 60 /usr/lib/wine/wineserver -w
grep -qF 'ActivatableClassId\\Windows.Devices.Bluetooth.BluetoothLEDevice]' "$prefix/system.reg" ||
  { echo "FAILED: the fake Bluetooth LE component is not registered in $prefix" >&2; exit 1; }
echo "registered $dll"
