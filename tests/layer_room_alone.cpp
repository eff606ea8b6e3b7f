// A room of the layer's Qt half linked on its own: every file of the room, and only
// the rooms that it links (tests/CMakeLists.txt). Built, never run; it links only
// if each room's uses stay within what the room links.
int main() {
  return 0;
}
