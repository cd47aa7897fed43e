/* A stand-in for one device library in the binding tests: two exports of the T417 list and one
 * export the program does not know. */

int InitMCUDevice_T417(int vid, int pid, int fireTab) { return vid == 1 && pid == 2 && fireTab == 0 ? 0 : -1; }

int Devcie_Get_Key_Mode_T417(int* mode) {
  *mode = 2;
  return 0;
}

int Unknown_Export(void) { return 0; }
