<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="board" tilewidth="78" tileheight="78" spacing="2" margin="1" tilecount="8">
 <image source="board.png" width="321" height="161"/>
 <tile id="1">
  <properties>
   <property name="border" type="bool" value="true"/>
  </properties>
 </tile>
</tileset>
