'''A disk service for the card volume tests: the block devices and drives that the test
describes, the calls that would change them written to a record file, one line per call.

Parameters (JSON):
  record: path of the record file
  devices: list of {name, device_number, id_type, id_version, id_label, hint_system,
           removable, media_removable, filesystem}
  errors: {method name: D-Bus error name that the method answers with}
  delays: {method name: seconds the method takes before it answers}
'''

import time

import dbus

from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
IS_OBJECT_MANAGER = True
SYSTEM_BUS = False

BLOCK = 'org.freedesktop.UDisks2.Block'
FILESYSTEM = 'org.freedesktop.UDisks2.Filesystem'
DRIVE = 'org.freedesktop.UDisks2.Drive'


def _options_text(options):
    def value_text(value):
        if isinstance(value, dbus.Boolean):
            return 'true' if value else 'false'
        return str(value)
    return ' '.join(f'{key}={value_text(options[key])}' for key in sorted(options))


def _method(parameters, method, device_name, answer):
    record = parameters['record']
    error = parameters.get('errors', {}).get(method)
    delay = parameters.get('delays', {}).get(method, 0)

    def call(self, *args):
        words = [method, device_name] + [str(a) for a in args if not isinstance(a, dict)]
        options = [a for a in args if isinstance(a, dict)]
        line = ' '.join(words + [_options_text(o) for o in options if o])
        with open(record, 'a', encoding='utf-8') as out:
            out.write(line + '\n')
        time.sleep(delay)
        if error:
            raise dbus.exceptions.DBusException('refused by the test', name=error)
        return answer(device_name)
    return call


def load(mock, parameters):
    for device in parameters.get('devices', []):
        name = device['name']
        drive_path = f'{MAIN_OBJ}/drives/{name}'
        mock.AddObject(drive_path, DRIVE, {
            'Removable': dbus.Boolean(device.get('removable', False)),
            'MediaRemovable': dbus.Boolean(device.get('media_removable', False)),
        }, [])
        block_path = f'{MAIN_OBJ}/block_devices/{name}'
        mock.AddObject(block_path, BLOCK, {
            'Device': dbus.ByteArray(f'/dev/{name}'.encode() + b'\0'),
            'DeviceNumber': dbus.UInt64(device['device_number']),
            'IdType': dbus.String(device.get('id_type', '')),
            'IdVersion': dbus.String(device.get('id_version', '')),
            'IdLabel': dbus.String(device.get('id_label', '')),
            'HintSystem': dbus.Boolean(device.get('hint_system', False)),
            'Drive': dbus.ObjectPath(drive_path),
        }, [
            ('Format', 'sa{sv}', '', _method(parameters, 'Format', name, lambda n: None)),
        ])
        if device.get('filesystem', True):
            block = mockobject.objects[block_path]
            block.AddProperties(FILESYSTEM, {
                'MountPoints': dbus.Array([], signature='ay'),
            })
            block.AddMethods(FILESYSTEM, [
                ('Unmount', 'a{sv}', '', _method(parameters, 'Unmount', name, lambda n: None)),
                ('Mount', 'a{sv}', 's',
                 _method(parameters, 'Mount', name, lambda n: f'/media/test/{n}')),
            ])
