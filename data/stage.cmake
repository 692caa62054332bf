# Folders and files of the installation, each file with its class:
# "shipped" files are refreshed in a stage, "settings" files only laid down
# when missing there. Files a folder's own CMakeLists stages are not repeated.
kv_stage_folder(DATA TEMP KAVORA01 Communicator Communicator/msgdat)
