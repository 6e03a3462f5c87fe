# Reads the desktop's accessibility bus for the desktop tests, with at-spi2-core's own client
# library (Debian's python3-gi and gir1.2-atspi-2.0):
#   atspi.py tree PID   the accessible tree of the application of process PID, as JSON
#   atspi.py events     focus and window-activation events, one JSON line each, after "ready":
#                       the source's role, name, description, text (where it has one) and process
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

STATES = ('focused', 'showing', 'visible', 'editable', 'checked', 'checkable', 'active')


def states_of(node):
    found = node.get_state_set()
    return [s for s in STATES if found.contains(getattr(Atspi.StateType, s.upper()))]


def text_of(node):
    if 'Text' not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def describe(node, depth=0):
    entry = {'role': node.get_role_name(), 'name': node.get_name(), 'states': states_of(node)}
    if 'editable' in entry['states']:
        entry['text'] = text_of(node)
    if depth < 80:
        entry['children'] = [describe(node.get_child_at_index(i), depth + 1) for i in range(node.get_child_count())]
    return entry


def tree(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return describe(app)
    return None


def events():
    def on_event(event):
        source = event.source
        print(json.dumps({'type': event.type, 'role': source.get_role_name(), 'name': source.get_name(),
                          'description': source.get_description(), 'text': text_of(source),
                          'pid': source.get_process_id()}), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for kind in ('focus:', 'window:activate'):
        listener.register(kind)
    print('ready', flush=True)
    Atspi.event_main()


if __name__ == '__main__':
    if sys.argv[1] == 'tree':
        print(json.dumps(tree(int(sys.argv[2]))))
    else:
        events()
